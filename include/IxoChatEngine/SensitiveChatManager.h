#pragma once

#include "IxoChatEngine/Export.h"
#include "IxoChatEngine/SignalTypes.h"

#include <QObject>

#include <memory>
#include <vector>

namespace IxoEngine {
class ChatInClassMessage;
}

/// Checks incoming text for sensitive words and foreign links, and remembers each conversation's latest hit
/// until the user opens it. The records belong to the user who is signed in at the first instance(); they are
/// saved when the process ends.
///
/// Only text messages of other users are examined or recorded and, where a `bound` (the session's read
/// cursor) is given, only those with a greater id. Every function runs on the caller's thread.
class IXO_CHAT_EXPORT SensitiveChatManager : public QObject
{
    Q_OBJECT

public:
    /// The IxoSettings key of the trusted domains, such as "school.com|school.org". Unset, none is trusted.
    static inline const QLatin1String trustedDomainsSetting{"SensitiveChat/trustedDomains"};

    static SensitiveChatManager &instance();

    /// Whether one of \a msgs matches the word pattern of the cache file. Records nothing.
    bool checkSensitiveWords(const std::vector<IxoEngine::ChatMsgPtr> &msgs);
    /// Whether \a msg matches the word pattern. With \a save, a hit is recorded with type 0.
    bool checkSensitiveWords(quint64 bound, const IxoEngine::ChatMsgPtr &msg, bool save);
    /// Whether \a msg links to a host outside the trusted domains. A hit is recorded with type 0.
    bool checkExternalLinks(quint64 bound, const IxoEngine::ChatMsgPtr &msg);

    /// Records the server's warning about \a msg.
    void saveSensitiveInfo(quint64 bound, const IxoEngine::ChatMsgPtr &msg, uint infoType);
    /// Takes the conversation's record, on whichever side of \a bound it lies. False when there is none.
    bool hasSensitiveInfo(quint64 bound, const IxoEngine::ClusterID &id, int &infoType);
    /// Forgets the conversation's record.
    void clearSensitiveInfo(const IxoEngine::ClusterID &id);
    /// Forgets the conversation's record if it is about that message.
    void removeSensitiveMsg(const IxoEngine::ClusterID &id, quint64 msgID);

    /// No replacement words are defined: \a msg keeps its text and the answer is false.
    bool replaceSensitiveWords(IxoEngine::ChatInClassMessage &msg);

protected:
    SensitiveChatManager();
    ~SensitiveChatManager() override;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};
