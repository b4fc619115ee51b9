#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace IxoEngine {

/// Reads a little-endian record front to back. After one short read it has failed for good, and every read
/// gives 0 or nothing.
class BinaryReader
{
public:
    explicit BinaryReader(QByteArray record) : m_record(std::move(record)) {}

    bool ok() const { return m_ok; }
    quint32 bytesLeft() const { return m_ok ? quint32(m_record.size() - m_position) : 0; }

    quint8 readU8() { return read<quint8>(); }
    quint16 readU16() { return read<quint16>(); }
    quint32 readU32() { return read<quint32>(); }
    quint64 readU64() { return read<quint64>(); }

    QByteArray ReadBinary(quint32 size)
    {
        const char *bytes = take(size);
        return bytes ? QByteArray(bytes, int(size)) : QByteArray();
    }

    /// A 32-bit byte count and that many bytes.
    QByteArray readBlock() { return ReadBinary(readU32()); }
    /// A block of UTF-8.
    QString readString()
    {
        const quint32 size = readU32();
        const char *bytes = take(size);
        return bytes ? QString::fromUtf8(bytes, int(size)) : QString();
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
        m_position += int(size);
        return m_record.constData() + m_position - size;
    }

    QByteArray m_record;
    int m_position = 0;
    bool m_ok = true;
};

} // namespace IxoEngine
