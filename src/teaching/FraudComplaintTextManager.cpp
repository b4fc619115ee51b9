/*
 * Keeps the fraud complaint text in a cache file and refreshes it from the web service on request.
 * getFraudComplaintText() answers from the cache without asking the web; a successful reply to
 * requestFraudComplaintText() replaces the cached text and syncs the file. No signal announces the
 * new text, so callers see it at their next read.
 */
#include "IxoChatEngine/FraudComplaintTextManager.h"

#include "platform/webproxy/IxoNetworkUtil.h"
#include "support/CacheFile.h"
#include "teaching/CacheContents.h"
#include "teaching/Managers.h"
#include "transfer/WebKeys.h"
#include "transfer/WebReply.h"

using namespace IxoChatEngine;

struct FraudComplaintTextManager::Private
{
    CacheFile<FraudComplaintText> tip{cacheFilePath(QStringLiteral("FraudComplaintText.data"))};
};

FraudComplaintTextManager &FraudComplaintTextManager::instance()
{
    static FraudComplaintTextManager manager;
    return manager;
}

FraudComplaintTextManager::FraudComplaintTextManager(QObject *parent)
    : QObject(parent),
      d(std::make_unique<Private>())
{
    liveUntilExit(this);
}

FraudComplaintTextManager::~FraudComplaintTextManager()
{
    d->tip.sync();
}

QString FraudComplaintTextManager::getFraudComplaintText()
{
    return d->tip.with(QString::fromStdString);
}

void FraudComplaintTextManager::requestFraudComplaintText()
{
    qCInfo(lcTeaching) << "requestFraudComplaintText /client-base-api/userTips";
    const QString url = IxoNetworkUtil::buildApiUrl(QStringLiteral("client-base-api/userTips"), QString());
    const auto task = IxoNetworkUtil::instance()->post(
        url, IxoNetworkUtil::RequestParams(QVariantMap{{WebKey::Uid, signedInUid()}}));
    task->run(this, [this](const std::shared_ptr<IxoNetworkResult> &result) {
        onFraudComplaintTextReply(*result);
    });
}

void FraudComplaintTextManager::onFraudComplaintTextReply(const IxoNetworkResult &result)
{
    const auto reply = WebReply::of(result);
    // A failed request leaves the earlier text in place, so the last good one is still shown.
    if (!reply.ok()) {
        qCInfo(lcTeaching) << "requestFraudComplaintText failed";
        qCInfo(lcTeaching).noquote() << reply.failureLine();
        return;
    }

    const QString text = reply.data.value(u"content").toString();
    // A successful reply without the field gives an empty string, which replaces the stored text
    // too.
    d->tip.with([&](FraudComplaintText &tip) { tip = text.toStdString(); });
    // Synced after with() has returned, so the file gets the text just stored and doesn't have to
    // wait for the destructor's sync.
    d->tip.sync();
    qCInfo(lcTeaching) << "fraudComplaintText:" << text;
}
