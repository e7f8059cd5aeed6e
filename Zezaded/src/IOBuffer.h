// Fixed-capacity byte buffers with a reference count, handed out and taken
// back by an allocator that keeps a few released buffers for reuse.  What a
// buffer held (a login's digest among it) is wiped when it goes back and
// when it is deleted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace RodovoDuzaZad {

class CIOBuffer {
public:
    class Allocator;

    // The part of the data block that the next receive may fill or the next
    // send must send.
    struct Transfer {
        uint8_t* data = nullptr;
        size_t length = 0;
    };

    size_t GetSize() const { return capacity_; }
    size_t GetUsed() const { return used_; }
    size_t GetFree() const { return capacity_ - used_; }
    const uint8_t* GetBuffer() const { return data_.get(); }
    // Any byte may be written through it.
    uint8_t* GetWritable() {
        written_ = capacity_;
        return data_.get();
    }

    // All or nothing: copies the bytes behind the used ones when they fit and
    // answers true; otherwise leaves the buffer unchanged and answers false.
    bool AppendBytes(const void* bytes, size_t count);
    bool AppendByte(uint8_t b) { return AppendBytes(&b, 1); }
    // Marks count more bytes (already written behind the used ones) as used.
    bool Use(size_t count);
    // Keeps only the first count used bytes.
    void Truncate(size_t count);
    void ClearData();
    Transfer PrepareReceive();
    Transfer PrepareSend();
    const Transfer& GetTransfer() const { return transfer_; }
    // A new buffer from the same allocator holding the first count bytes,
    // which are removed from this one; null when count exceeds the used bytes.
    CIOBuffer* SplitFront(size_t count);
    // Removes the first count bytes when that many are used; otherwise nothing.
    void DropFront(size_t count);

    void AddRef();
    void Release();
    int32_t GetRefCount() const { return refs_.load(); }

private:
    CIOBuffer(Allocator& allocator, size_t capacity);
    ~CIOBuffer();
    friend class Allocator;
    // Zeroes every byte that may have been written since the last wipe.
    void Wipe();

    CIOBuffer* next_ = nullptr;  // link on the allocator's free list
    Transfer transfer_;
    Allocator& allocator_;
    std::atomic<int32_t> refs_{1};
    const size_t capacity_;
    size_t used_ = 0;
    size_t written_ = 0;  // bytes from the start that may hold data
    std::unique_ptr<uint8_t[]> data_;
};

class CIOBuffer::Allocator {
public:
    // maxFree 0 keeps every released buffer.
    Allocator(size_t bufferSize, size_t maxFree);
    virtual ~Allocator();
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;

    // A buffer with count 1 and nothing used; raises CException when memory runs out.
    CIOBuffer* Allocate();
    size_t GetBufferSize() const { return bufferSize_; }
    size_t GetFreeCount() const;

protected:
    virtual void OnBufferCreated() {}
    virtual void OnBufferAllocated() {}
    virtual void OnBufferReleased() {}

private:
    friend class CIOBuffer;
    void Return(CIOBuffer* buffer);

    const size_t bufferSize_;
    const size_t maxFree_;
    mutable std::mutex lock_;
    CIOBuffer* freeHead_ = nullptr;
    size_t freeCount_ = 0;
};

// Gives a buffer back when it leaves scope.
class CIOBufferHolder {
public:
    explicit CIOBufferHolder(CIOBuffer* b) : b_(b) {}
    ~CIOBufferHolder() {
        if (b_) b_->Release();
    }
    CIOBufferHolder(const CIOBufferHolder&) = delete;
    CIOBufferHolder& operator=(const CIOBufferHolder&) = delete;
    CIOBuffer* get() const { return b_; }
    CIOBuffer* operator->() const { return b_; }

private:
    CIOBuffer* b_;
};

}  // namespace RodovoDuzaZad
