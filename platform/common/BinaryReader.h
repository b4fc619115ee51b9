#pragma once

#include <QtEndian>

#include <cstring>
#include <string>

namespace IxoEngine {

/// Reads a little-endian record front to back over bytes that the caller keeps, never past their end. After
/// one short read it has failed for good, and every read gives 0 or nothing.
class BinaryReader
{
public:
    BinaryReader(const char *data, quint32 length) : m_data(data), m_length(data ? length : 0) {}

    /// Whether every read so far found its bytes.
    bool ok() const { return m_ok; }
    quint32 bytesLeft() const { return m_ok ? m_length - m_position : 0; }

    quint8 readU8() { return read<quint8>(); }
    quint16 readU16() { return read<quint16>(); }
    quint32 readU32() { return read<quint32>(); }
    quint64 readU64() { return read<quint64>(); }

    /// A 32-bit byte count and that many bytes.
    std::string readString()
    {
        const quint32 size = readU32();
        const char *bytes = take(size);
        return bytes ? std::string(bytes, size) : std::string();
    }

    /// Copies \a size bytes into \a buffer, which has room for them; false, and nothing copied, when fewer
    /// are left.
    bool ReadBinary(char *buffer, quint32 size)
    {
        const char *bytes = take(size);
        if (bytes && size != 0)
            std::memcpy(buffer, bytes, size);
        return bytes != nullptr;
    }

private:
    template <typename T>
    T read()
    {
        const char *bytes = take(sizeof(T));
        return bytes ? qFromLittleEndian<T>(bytes) : T();
    }

    const char *take(quint32 size)
    {
        m_ok = m_ok && size <= bytesLeft();
        if (!m_ok)
            return nullptr;
        m_position += size;
        return m_data + m_position - size;
    }

    const char *m_data;
    quint32 m_length;
    quint32 m_position = 0;
    bool m_ok = true;
};

} // namespace IxoEngine
