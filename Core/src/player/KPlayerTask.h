// The player's task variables: 32-bit values by 32-bit task id (absent = 0,
// never stored as 0) and 256 temporary values, all set by the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class KPlayer;

class KPlayerTask {
public:
    static constexpr int TEMP_VALUES = 256;

    explicit KPlayerTask(KPlayer* owner) : m_pOwner(owner) {}

    int GetValue(uint32_t id) const;
    // Nothing when the value is unchanged; 0 erases the id.
    void SetValue(uint32_t id, int value);
    // Stores without the comparison (0 erases).
    void SetValueDirect(uint32_t id, int value);
    // Erases every id from `first` to `last` inclusive.
    void EraseRange(uint32_t first, uint32_t last);
    // Stores under (a << 16) | (b & 0xFFFF); a key of 0 does nothing; only
    // modes -1 and 0 store.
    void SetPairValue(int a, int b, int value, int mode);

    int GetTempValue(int index) const;
    void SetTempValue(int index, int value);

    void Reset();
    size_t Count() const { return m_Values.size(); }
    KPlayer* Owner() const { return m_pOwner; }

private:
    std::map<uint32_t, int32_t> m_Values;
    int32_t m_Temp[TEMP_VALUES] = {};
    KPlayer* m_pOwner;
};
