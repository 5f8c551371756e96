#include "CyclicBuffer.h"

#include <cstdint>
#include <string>

namespace {

std::string text(const char* prefix, std::uint64_t value, const char* suffix)
{
    return prefix + std::to_string(value) + suffix;
}

} // namespace

CBInfo* CyclicBufferBase::attachHeader(void* memory, std::size_t mappedLength)
{
    if (!memory)
        throw InvalidCBInfo("CBInfo: no memory");
    if (reinterpret_cast<std::uintptr_t>(memory) % alignof(CBInfo) != 0)
        throw InvalidCBInfo("CBInfo: memory not 4-byte aligned");
    if (mappedLength < HeaderSize)
        throw InvalidCBInfo(text("CBInfo: mapped length ", mappedLength, " shorter than the header"));
    auto* header = static_cast<CBInfo*>(memory);
    if (!header->signatureMatches())
        throw InvalidCBInfo("CBInfo signature mismatch");
    const std::uint32_t max = header->max_packet_size();
    if (max != MaxPacketSize)
        throw InvalidCBInfo(text("CBInfo: max_packet_size ", max, " is not 300"));
    const std::uint32_t size = header->size();
    if (size < MinSize)
        throw InvalidCBInfo(text("CBInfo: size ", size, " below 299"));
    if (mappedLength - HeaderSize < size)
        throw InvalidCBInfo(text("CBInfo: size ", size, " beyond the mapped length ")
                            + std::to_string(mappedLength));
    const std::uint32_t head = header->head();
    if (head >= size)
        throw InvalidCBInfo(text("CBInfo: head ", head, " out of range"));
    const std::uint32_t tail = header->tail();
    if (tail >= size)
        throw InvalidCBInfo(text("CBInfo: tail ", tail, " out of range"));
    return header;
}

CBInfo* CyclicBufferBase::createHeader(CBInfo* memory, std::uint64_t totalSize)
{
    if (totalSize < MinTotalSize)
        throw BufferTooSmall("Requested CBuffer size too small");
    if (!memory)
        throw InvalidCBInfo("CBInfo: no memory");
    if (reinterpret_cast<std::uintptr_t>(memory) % alignof(CBInfo) != 0)
        throw InvalidCBInfo("CBInfo: memory not 4-byte aligned");
    if (totalSize - HeaderSize > UINT32_MAX)
        throw InvalidCBInfo("Requested CBuffer size too large");
    memory->setHead(0);
    memory->setTail(0);
    memory->setFull(0);
    memory->setSize(static_cast<std::uint32_t>(totalSize - HeaderSize));
    memory->setMaxPacketSize(MaxPacketSize);
    memory->setOverwrite(0);
    memory->setLocked(0);
    memory->writeSignature();
    return memory;
}

void CyclicBufferBase::badRecord(std::uint32_t pos)
{
    throw IntegrityError(text("Integrity error: bad record at offset ", pos, ""));
}

void CyclicBufferBase::passingOverHead()
{
    throw IntegrityError("Integrity error: new tail passing over head");
}

void CyclicBufferBase::passingOverEnd()
{
    throw IntegrityError("Integrity error: new tail passing over EOB");
}

void CyclicBufferBase::noRoomAtHead(std::uint32_t head)
{
    throw IntegrityError(text("Integrity error: no room for a record at head ", head, ""));
}

void CyclicBufferBase::locked(const char* operation)
{
    throw BufferLocked(std::string("CBuffer.") + operation + ": buffer locked");
}

void CyclicBufferBase::tooBig()
{
    throw PacketTooBig("CBuffer.push: packet size too big");
}

void CyclicBufferBase::overflow()
{
    throw BufferOverflow("CBuffer.push: buffer overflow");
}

void CyclicBufferBase::underflow()
{
    throw BufferUnderflow("CBuffer.drop: buffer underflow");
}
