#pragma once

#include <QString>

/// The notes about hiding and pinning that a message and a session's preview both keep in their extra.
namespace IxoEngine::MessageMarks {

QString withShield(const QString &extra, quint64 operatorUid, quint32 time, const QString &option,
                   bool isSensitive);
QString withoutShield(const QString &extra);
QString withPin(const QString &extra, quint64 msgID, quint8 operation, const QString &option);

} // namespace IxoEngine::MessageMarks
