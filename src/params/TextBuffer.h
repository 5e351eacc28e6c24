// The bytes of a text being written: room is asked for before writing, and what was written in
// it is then taken, so that a writer checks the size once per piece, not once per byte.
#pragma once

#include <QByteArray>

#include <cstddef>
#include <string_view>

// Advice that memory fresh from the system be given in pages of 2 MiB where the system can: a
// buffer of megabytes is then taken at a few faults, not at one per 4 KiB.
void adviseLargePages(void *data, std::size_t size);

class TextBuffer
{
public:
    // Room for at most bytes more at the end; used() says where what was written there ends.
    char *room(std::size_t bytes)
    {
        if (static_cast<std::size_t>(m_bytes.size()) - m_size < bytes)
            grow(bytes);
        return m_bytes.data() + m_size;
    }
    void used(const char *end) { m_size = static_cast<std::size_t>(end - m_bytes.constData()); }
    void append(std::string_view bytes);
    std::size_t size() const { return m_size; }
    // Forgets what was written after the first size bytes.
    void truncate(std::size_t size) { m_size = size < m_size ? size : m_size; }
    // Room for the whole text at once: it is then never copied while it grows.
    void reserve(std::size_t bytes);

    // The text so far.
    QByteArray bytes() const { return m_bytes.left(static_cast<int>(m_size)); }
    // The whole text; the buffer is empty afterwards.
    QByteArray take();

private:
    void grow(std::size_t bytes);
    void resize(std::size_t bytes);

    QByteArray m_bytes; // written up to m_size, the rest room to write in
    std::size_t m_size = 0;
};
