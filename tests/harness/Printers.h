/*
 * Lets GoogleTest print Qt values readably; the overloads are global because it finds them by the
 * namespace of their argument types.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

/* Shows at most the first 256 bytes. */
inline void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << '"' << bytes.left(256).toPercentEncoding(" {}[]:,\"/").toStdString() << '"';
}

inline void PrintTo(const QVariant &value, std::ostream *out)
{
    *out << (value.isValid() ? value.typeName() + (' ' + value.toString().toStdString()) : "nothing");
}
