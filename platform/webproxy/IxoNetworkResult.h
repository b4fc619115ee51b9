#pragma once

#include "platform/Export.h"

#include <QJsonObject>
#include <QMetaType>

#include <memory>

/// How a request ended. The services answer with {"error_info": {"errno", "error"}, "data"}.
class IXO_PLATFORM_EXPORT IxoNetworkResult
{
public:
    /// The "errno" with which most services say that all is well.
    static constexpr int successErrorNo = 1;

    IxoNetworkResult(QString url, int networkError, QString errorString, QByteArray body);

    /// The address as it was asked for, also after a redirect.
    QString getUrl() const { return m_url; }

    /// A QNetworkReply::NetworkError; 0 when the reply arrived and, for a download, its file is in place.
    int qtNetworkError() const { return m_networkError; }
    bool succeeded() const { return m_networkError == 0; }
    /// Describes qtNetworkError().
    QString errorString() const { return m_errorString; }

    QByteArray getBytesData() const { return m_body; }
    /// The whole reply; empty when it is no JSON object.
    QJsonObject getJsonObject() const { return m_json; }
    QJsonObject getDataJsonObject() const;
    /// The reply's "errno", 0 when it has none.
    int getErrorNo() const;
    /// The reply's "error", or else errorString().
    QString getErrorInfoError() const;

private:
    QString m_url;
    int m_networkError;
    QString m_errorString;
    QByteArray m_body;
    QJsonObject m_json;
};

using IxoNetworkResultPtr = std::shared_ptr<IxoNetworkResult>;

Q_DECLARE_METATYPE(IxoNetworkResultPtr)
