// The base of every world manager.  Managers are static objects of the world
// library; the shell starts them from one fixed table (ManagerTable.h).
#pragma once

class IKManager {
public:
    virtual const char* GetName() { return ""; }
    // 1 success, 0 failure.
    virtual int Init() { return 1; }
    virtual int Reserved1() { return 1; }
    virtual int Reserved2() { return 1; }
    // Must be safe on a manager that never started or that started partly.
    virtual int Release() { return 1; }
    virtual int Reserved3() { return 1; }
    virtual void SetWorldBuffer(void* buffer) { (void)buffer; }
    virtual int ProcessMessage(void* message, int size) {
        (void)message;
        (void)size;
        return 1;
    }

protected:
    ~IKManager() = default;
};
