// Music from an MPEG audio Layer III file, decoded while it plays.  Each
// object has its own decoder state, so several may be open and play at once.
#pragma once

#include "engine/KMemClass.h"
#include "engine/KMp3Decoder.h"
#include "engine/KMusic.h"

class IFile;

class KMp3Music : public KMusic {
public:
    static constexpr uint32_t kInputSize = 60000;
    static constexpr uint32_t kRefillBelow = 2500;

    ~KMp3Music() override;
    int Open(const char* fileName) override;
    void Rewind() override;
    virtual int Seek(int) { return 0; }

protected:
    void InitSoundFormat() override;
    uint32_t ReadWaveData(uint8_t* buffer, uint32_t length) override;
    virtual int Mp3Init();
    virtual int Mp3FillBuffer();
    virtual uint32_t Mp3Decode(uint8_t* buffer, uint32_t length);
    virtual int Mp3FileOpen(const char* fileName);
    virtual uint32_t Mp3FileRead(uint8_t* buffer, uint32_t length);
    virtual uint32_t Mp3FileSeek(long offset);

    IFile* m_pMusicFile = nullptr;
    KMemClass m_Input;
    uint8_t* m_pMp3Buffer = nullptr;
    uint8_t* m_pMp3Read = nullptr;
    int32_t m_nMp3Avail = 0;
    int32_t m_nFrameSize = 0;
    uint32_t m_nOutBytes = 0;  // PCM bytes every frame writes
    KMp3Decoder m_Decoder;     // this stream's own decoding state
};
