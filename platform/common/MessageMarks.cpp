#include "platform/common/MessageMarks.h"

#include "platform/common/JsonText.h"
#include "platform/common/MessageKeys.h"

namespace IxoEngine::MessageMarks {

QString withShield(const QString &extra, quint64 operatorUid, quint32 time, const QString &option,
                   bool isSensitive)
{
    return JsonText::with(extra, ExtraKey::ShieldInfo,
                          QVariantMap{{QStringLiteral("operatorUid"), QString::number(operatorUid)},
                                      {QStringLiteral("time"), time},
                                      {QStringLiteral("option"), option},
                                      {QStringLiteral("isSensitive"), isSensitive}});
}

QString withoutShield(const QString &extra)
{
    return JsonText::without(extra, ExtraKey::ShieldInfo);
}

QString withPin(const QString &extra, quint64 msgID, quint8 operation, const QString &option)
{
    return JsonText::with(extra, ExtraKey::PinInfo,
                          QVariantMap{{QStringLiteral("msgID"), QString::number(msgID)},
                                      {QStringLiteral("operation"), int(operation)},
                                      {QStringLiteral("option"), option}});
}

} // namespace IxoEngine::MessageMarks
