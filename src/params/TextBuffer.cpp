#include "TextBuffer.h"

#include "driver/DriverCalls.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr std::size_t kMaxBytes = 0x7FFFFF00; // what one QByteArray holds

} // namespace

// Only advice: where it is not taken, nothing changes.
void adviseLargePages(void *data, std::size_t size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kLarge - 1) & ~(kLarge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kLarge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void TextBuffer::append(std::string_view bytes)
{
    char *out = room(bytes.size());
    std::memcpy(out, bytes.data(), bytes.size());
    used(out + bytes.size());
}

void TextBuffer::reserve(std::size_t bytes)
{
    if (bytes > static_cast<std::size_t>(m_bytes.size()))
        resize(std::min(bytes, kMaxBytes));
}

void TextBuffer::grow(std::size_t bytes)
{
    if (bytes > kMaxBytes - m_size)
        throw DriverException(kLibraryErrorCode,
                              QCoreApplication::translate("ParamsFiles", "Текст файла длиннее допустимых %1 байт")
                                  .arg(qulonglong(kMaxBytes)));
    resize(std::min(std::max(m_size + bytes, 2 * static_cast<std::size_t>(m_bytes.size())), kMaxBytes));
}

void TextBuffer::resize(std::size_t bytes)
{
    m_bytes.resize(static_cast<int>(bytes));
    adviseLargePages(m_bytes.data(), bytes);
}

QByteArray TextBuffer::take()
{
    m_bytes.resize(static_cast<int>(m_size));
    m_size = 0;
    QByteArray text;
    text.swap(m_bytes);
    return text;
}
