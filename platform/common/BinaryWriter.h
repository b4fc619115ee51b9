/*
 * Appends numbers and length-prefixed blocks to one growing byte array. The writers return the
 * object, so calls chain in the order in which the fields must be read back.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

namespace IxoEngine {

/// Writes the records that BinaryReader reads.
class BinaryWriter
{
public:
    BinaryWriter &writeU8(quint8 value) { return write(value); }
    BinaryWriter &writeU16(quint16 value) { return write(value); }
    BinaryWriter &writeU32(quint32 value) { return write(value); }
    BinaryWriter &writeU64(quint64 value) { return write(value); }
    // The length counts UTF-8 bytes, not characters: "é" is stored as length 2 and two bytes.
    BinaryWriter &writeString(const QString &text) { return writeBlock(text.toUtf8()); }

    BinaryWriter &writeBlock(const QByteArray &bytes)
    {
        writeU32(quint32(bytes.size()));
        m_record += bytes;
        return *this;
    }

    QByteArray bytes() const { return m_record; }

private:
    template <typename T>
    BinaryWriter &write(T value)
    {
        // Fixes the byte order on every host: the quint16 0x0102 becomes 02 01.
        const T ordered = qToLittleEndian(value);
        m_record.append(reinterpret_cast<const char *>(&ordered), sizeof ordered);
        return *this;
    }

    QByteArray m_record;
};

} // namespace IxoEngine
