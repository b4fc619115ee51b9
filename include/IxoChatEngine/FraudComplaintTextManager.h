#pragma once

#include "IxoChatEngine/Export.h"

#include <QObject>

#include <memory>

class IxoNetworkResult;

/// Holds the server's anti-fraud tip, and keeps it across runs in "FraudComplaintText.data".
///
/// Any thread may call it. Web replies arrive on the application's thread.
class IXO_CHAT_EXPORT FraudComplaintTextManager : public QObject
{
    Q_OBJECT

public:
    static FraudComplaintTextManager &instance();

    /// The last text received, in this run or an earlier one; empty before that.
    QString getFraudComplaintText();
    /// Asks the server for the text. No signal answers; a failure leaves the text as it is.
    void requestFraudComplaintText();

protected:
    explicit FraudComplaintTextManager(QObject *parent = nullptr);
    ~FraudComplaintTextManager() override;

private:
    void onFraudComplaintTextReply(const IxoNetworkResult &result);

    struct Private;
    const std::unique_ptr<Private> d;
};
