/*
 * Tracks two extents per buffer: used_, the bytes that count as content, and written_, the prefix
 * that may hold old data. Shrinking or clearing lowers only used_, so Wipe can still erase
 * everything when the last reference goes. Release then passes the buffer to its allocator, which
 * keeps it for reuse or deletes it.
 */
#include "IOBuffer.h"

#include <cstring>
#include <new>

#include "Exceptions.h"

namespace RodovoDuzaZad {

CIOBuffer::CIOBuffer(Allocator& allocator, size_t capacity)
    : allocator_(allocator), capacity_(capacity), data_(new uint8_t[capacity ? capacity : 1]()) {
    transfer_ = {data_.get(), capacity_};
}

CIOBuffer::~CIOBuffer() { Wipe(); }

void CIOBuffer::Wipe() {
    if (written_ == 0) return;
    // Goes by written_, not used_: after appending 10 bytes and truncating to 4, all 10 are
    // zeroed.
    std::memset(data_.get(), 0, written_);
    // The stores must happen even when nothing reads the bytes again.
    __asm__ __volatile__("" : : "r"(data_.get()) : "memory");
    written_ = 0;
}

bool CIOBuffer::AppendBytes(const void* bytes, size_t count) {
    if (count > GetFree() || (count && !bytes)) return false;
    if (count) std::memcpy(data_.get() + used_, bytes, count);
    used_ += count;
    if (used_ > written_) written_ = used_;
    return true;
}

bool CIOBuffer::Use(size_t count) {
    if (count > GetFree()) return false;
    used_ += count;
    if (used_ > written_) written_ = used_;
    return true;
}

void CIOBuffer::Truncate(size_t count) {
    if (count < used_) used_ = count;
}

void CIOBuffer::ClearData() {
    used_ = 0;
    transfer_ = {data_.get(), capacity_};
}

CIOBuffer::Transfer CIOBuffer::PrepareReceive() {
    written_ = capacity_;  // a receive may fill all of it
    transfer_ = {data_.get() + used_, capacity_ - used_};
    return transfer_;
}

CIOBuffer::Transfer CIOBuffer::PrepareSend() {
    transfer_ = {data_.get(), used_};
    // The bytes stay in place for the send, but the buffer counts as empty, so an append now would
    // overwrite them.
    used_ = 0;
    return transfer_;
}

CIOBuffer* CIOBuffer::SplitFront(size_t count) {
    if (count > used_) return nullptr;
    CIOBuffer* front = allocator_.Allocate();
    // Always fits, as both buffers have the same capacity. With 10 bytes used and count 4, the
    // front gets 4 and 6 stay here.
    front->AppendBytes(data_.get(), count);
    DropFront(count);
    return front;
}

void CIOBuffer::DropFront(size_t count) {
    if (count > used_) return;
    std::memmove(data_.get(), data_.get() + count, used_ - count);
    used_ -= count;
}

void CIOBuffer::AddRef() { refs_.fetch_add(1); }

void CIOBuffer::Release() {
    int32_t n = refs_.load();
    do {
        // A count already at 0 stays there, so only the call that takes it from 1 to 0 returns the
        // buffer.
        if (n <= 0) return;
    } while (!refs_.compare_exchange_weak(n, n - 1));
    if (n - 1 == 0) {
        used_ = 0;
        Wipe();
        allocator_.Return(this);
    }
}

CIOBuffer::Allocator::Allocator(size_t bufferSize, size_t maxFree) : bufferSize_(bufferSize), maxFree_(maxFree) {}

CIOBuffer::Allocator::~Allocator() {
    std::lock_guard<std::mutex> g(lock_);
    // Reaches only released buffers; those handed out must come back earlier, because they refer
    // to this allocator.
    while (freeHead_) {
        CIOBuffer* b = freeHead_;
        freeHead_ = b->next_;
        delete b;
    }
    freeCount_ = 0;
}

CIOBuffer* CIOBuffer::Allocator::Allocate() {
    std::lock_guard<std::mutex> g(lock_);
    CIOBuffer* b = freeHead_;
    if (b) {
        freeHead_ = b->next_;
        b->next_ = nullptr;
        --freeCount_;
        b->refs_.store(1);
    } else {
        try {
            b = new CIOBuffer(*this, bufferSize_);
        } catch (const std::bad_alloc&) {
            throw CException("CIOBuffer::Allocator::Allocate()", "Out of memory");
        }
        // The hooks run with lock_ held, so an override must not call Allocate or GetFreeCount.
        OnBufferCreated();
    }
    b->ClearData();
    OnBufferAllocated();
    return b;
}

size_t CIOBuffer::Allocator::GetFreeCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return freeCount_;
}

void CIOBuffer::Allocator::Return(CIOBuffer* b) {
    std::lock_guard<std::mutex> g(lock_);
    OnBufferReleased();
    // With maxFree_ 2 and two buffers already free, a third is deleted.
    if (maxFree_ != 0 && freeCount_ >= maxFree_) {
        delete b;
        return;
    }
    b->ClearData();
    b->next_ = freeHead_;
    freeHead_ = b;
    ++freeCount_;
}

}  // namespace RodovoDuzaZad
