#include "IxoChatEngine/ChatInClassEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"

#include <QImage>
#include <QMetaMethod>
#include <QRegularExpression>

#include <array>
#include <map>
#include <mutex>

using namespace IxoEngine;
using namespace Testing;

namespace {

/// Signatures of emitted signals, from any thread.
struct Heard
{
    std::mutex mutex;
    QStringList signatures;
};

/// Hears one signal. A slot that another thread calls doesn't learn its sender, so each signal has its tap.
class Tap : public QObject
{
    Q_OBJECT

public:
    Tap(QObject *sender, const QMetaMethod &signal, Heard &heard)
        : m_signature(QString::fromLatin1(signal.enclosingMetaObject()->className() + QByteArray("::")
                                          + signal.methodSignature())),
          m_heard(heard)
    {
        connect(sender, signal, this, staticMetaObject.method(staticMetaObject.indexOfSlot("heard()")),
                Qt::DirectConnection);
    }

private Q_SLOTS:
    void heard()
    {
        const std::lock_guard lock(m_heard.mutex);
        m_heard.signatures << m_signature;
    }

private:
    const QString m_signature;
    Heard &m_heard;
};

/// Records the signals that some objects emit, on whatever thread.
class EverySignal
{
public:
    explicit EverySignal(std::initializer_list<QObject *> senders)
    {
        for (QObject *sender : senders) {
            const QMetaObject &meta = *sender->metaObject();
            for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
                if (meta.method(i).methodType() == QMetaMethod::Signal)
                    m_taps.push_back(std::make_unique<Tap>(sender, meta.method(i), m_heard));
            }
        }
    }

    /// The signals emitted since the last call.
    QStringList take()
    {
        const std::lock_guard lock(m_heard.mutex);
        return std::exchange(m_heard.signatures, {});
    }

private:
    Heard m_heard;
    std::vector<std::unique_ptr<Tap>> m_taps;
};

/// The class whose list holds an in-class message while the slots are walked.
constexpr ContactsInClassID lesson(7, 0, Sandbox::Sandbox::schoolId, 500);

bool isMessage(int type)
{
    return type == qMetaTypeId<ChatMsgPtr>() || type == qMetaTypeId<ChatInClassMessagePtr>();
}

/// Gives a default value of some type what the walk puts into it.
using Filler = void (*)(void *);

/// False when \a table has no filler for \a type.
bool fill(const std::map<int, Filler> &table, int type, void *argument)
{
    const auto found = table.find(type);
    if (found == table.end())
        return false;
    found->second(argument);
    return true;
}

template <typename List>
void addNull(void *list)
{
    static_cast<List *>(list)->push_back(nullptr);
}

/// Puts one null message into a list of the type \a type, if it is a list of messages.
bool addNullMessage(int type, void *list)
{
    static const std::map<int, Filler> lists{
        {QMetaType::type("std::vector<ChatMsgPtr>"), &addNull<std::vector<ChatMsgPtr>>},
        {QMetaType::type("std::vector<ChatInClassMessagePtr>"), &addNull<std::vector<ChatInClassMessagePtr>>},
        {QMetaType::type("QList<ChatInClassMessagePtr>"), &addNull<QList<ChatInClassMessagePtr>>},
    };
    return fill(lists, type, list);
}

/// Fills an argument of another type whose default value would let the code behind a refusal meet nothing:
/// a list of classes names the lesson.
void fillArgument(int type, void *argument)
{
    static const std::map<int, Filler> filled{
        {QMetaType::type("QList<ContactsInClassID>"),
         [](void *ids) { static_cast<QList<ContactsInClassID> *>(ids)->push_back(lesson); }},
    };
    fill(filled, type, argument);
}

/// A type that holds a message by pointer, as the meta-objects spell it: alone or in a list.
bool mentionsMessage(const QByteArray &type)
{
    static const QRegularExpression pointer(QStringLiteral(
        R"(\b(ChatMsgPtr|ChatInClassMessagePtr)\b|_ptr<(IxoEngine::)?(ChatMsg|ChatInClassMessage)>|)"
        R"(\b(ChatMsg|ChatInClassMessage) ?\*)"));
    return pointer.match(QString::fromLatin1(type)).hasMatch();
}

/// A call of a method with a null message: where it takes a message, a null one; where it takes a list of
/// messages, one that holds a null one; a null pointer for a pointer; and a default value of any other type,
/// filled by fillArgument().
class NullCall
{
public:
    explicit NullCall(const QMetaMethod &method) : m_method(method)
    {
        m_arguments.reserve(method.parameterCount());
        for (QByteArray type : method.parameterTypes()) {
            Argument &argument = m_arguments.emplace_back(Argument{type});
            // So that a form of a message that the walk can't give fails it, instead of leaving the method
            // out.
            m_namesMessage = m_namesMessage || mentionsMessage(type);
            if (type.endsWith('*')) {
                argument.data = &argument.pointer;
                m_takesMessage = m_takesMessage || mentionsMessage(type);
                continue;
            }
            if (type.endsWith('&'))
                type.chop(1);
            const int id = QMetaType::type(type);
            if (id == QMetaType::UnknownType) {
                m_problem = "no meta-type is registered as " + type;
                continue;
            }
            // A variant's value is initialised, plain types too.
            argument.value = QVariant(id, nullptr);
            argument.data = argument.value.data();
            if (isMessage(id))
                m_takesMessage = true;
            else if (addNullMessage(id, argument.data))
                m_takesList = true;
            else if (mentionsMessage(type))
                m_problem = "the walk can't give a null message as " + type;
            else
                fillArgument(id, argument.data);
        }
        if (method.returnType() == QMetaType::UnknownType && isWalked())
            m_problem = "no meta-type is registered as " + QByteArray(method.typeName());
    }

    Q_DISABLE_COPY_MOVE(NullCall)

    /// Takes a message, or a list of them, or names one in any other form.
    bool isWalked() const { return m_takesMessage || m_takesList || m_namesMessage; }
    /// Takes a message itself, not only in a list, and so is refused. A getter that fills a message given by
    /// reference finds none under the default ids, and answers as a refusal does.
    bool isRefused() const { return m_takesMessage; }
    QByteArray problem() const { return m_problem; }

    /// What the method returned; invalid for a void one.
    QVariant invoke(QObject *object)
    {
        std::array<QGenericArgument, 10> arguments{};
        for (size_t i = 0; i < m_arguments.size(); ++i)
            arguments.at(i) = QGenericArgument(m_arguments[i].name.constData(), m_arguments[i].data);

        const int type = m_method.returnType();
        QVariant result = type == QMetaType::Void ? QVariant() : QVariant(type, nullptr);
        const QGenericReturnArgument returned(m_method.typeName(),
                                              result.isValid() ? result.data() : nullptr);
        EXPECT_TRUE(m_method.invoke(object, Qt::DirectConnection, returned, arguments[0], arguments[1],
                                    arguments[2], arguments[3], arguments[4], arguments[5], arguments[6],
                                    arguments[7], arguments[8], arguments[9]));
        return result;
    }

    /// What a refusing method returns: -1, false (true from the two that always answer true), nothing, or a
    /// default value.
    QVariant refusal() const
    {
        static const QByteArrayList alwaysTrue{"deleteMessage", "setIsPlayedStatus"};
        switch (m_method.returnType()) {
        case QMetaType::Void:
            return {};
        case QMetaType::Int:
            return -1;
        case QMetaType::Bool:
            return alwaysTrue.contains(m_method.name());
        default:
            return QVariant(m_method.returnType(), nullptr);
        }
    }

private:
    struct Argument
    {
        QByteArray name;
        QVariant value;
        void *data = nullptr;
        void *pointer = nullptr;
    };

    const QMetaMethod m_method;
    std::vector<Argument> m_arguments;
    bool m_takesMessage = false;
    bool m_takesList = false;
    bool m_namesMessage = false;
    QByteArray m_problem;
};

class NullMessage : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        inClass = ChatInClassEngine::instance();
        inClass->initFileTransfer();
        worker = ChatListDataWorker::instance();
        addMessage(sampleMessage(group, 1));

        // What the code behind a refusal would meet: a stored in-class message, an in-class image whose share
        // is held, and an upload of the engine that is held.
        inClass->addSilenceTipMsg(
            {lesson}, std::make_shared<ChatInClassMessage>(lesson, Sandbox::Sandbox::peerUid, "Ada", 1, 1,
                                                           MessageType::Text, "tip", 1'700'000'000,
                                                           InClassSendStatus::Sent, "{}"));
        const QString path = picture();
        const auto sendHeldAt = [&](const QString &webPath, auto send) {
            const size_t before = sandbox.web().requests(webPath).size();
            sandbox.web().staySilent(webPath);
            ASSERT_EQ(send(), 1);
            ASSERT_TRUE(waitUntil([&] { return sandbox.web().requests(webPath).size() > before; }));
        };
        QVector<quint64> noSlaves;
        sendHeldAt(Sandbox::WebPath::imShareFile, [&] {
            return inClass->sendImageInClass(lesson, QUrl::fromLocalFile(path), 0, noSlaves, "Algebra");
        });
        sendHeldAt(Sandbox::WebPath::objectUpload, [&] { return engine->sendLocalFile(group, 0, path); });
        settleAll();
    }

    void TearDown() override
    {
        ChatListDataWorker::release();
        ChatInClassEngine::release();
        EngineTest::TearDown();
    }

    void settleAll()
    {
        settle();
        drain(inClass);
        drain(worker);
    }

    QString picture() const
    {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = sandbox.folder() + "/sketch.png";
        EXPECT_TRUE(image.save(path));
        return path;
    }

    /// What the engines hold: sessions, the group's messages and the in-class messages of the lesson and of
    /// the combined list.
    QStringList held() const
    {
        QStringList lines;
        Sessions sessions;
        engine->getSessions(sessions);
        for (const SessionPtr &session : sessions)
            lines << session->clusterID().toString() + ' ' + QString::number(session->unreadCount());
        std::vector<ChatMsgPtr> msgs;
        engine->queryChatMsgs(group, msgs, 100, 0);
        for (const ChatMsgPtr &msg : msgs) {
            const ChatMsg::Fields fields = msg->fields();
            lines << QStringLiteral("%1 %2 %3 %4 %5%6%7%8")
                         .arg(fields.localID)
                         .arg(int(fields.sentStatus))
                         .arg(fields.content, fields.extra)
                         .arg(fields.isUndone)
                         .arg(fields.isRemoved)
                         .arg(fields.isShielded)
                         .arg(fields.isMessageTop);
        }
        // The combined list last, which leaves it shown.
        for (const ContactsInClassID &id : {lesson, ContactsInClassID()}) {
            QList<ChatInClassMessagePtr> inClassMsgs;
            inClass->resetSlaveClass({id}, inClassMsgs, -1, -1);
            lines << QStringLiteral("%1 in class %2").arg(inClassMsgs.size()).arg(id.id());
        }
        return lines;
    }

    ChatInClassEngine *inClass = nullptr;
    ChatListDataWorker *worker = nullptr;
};

// Every public slot and invokable of the three facades that takes a message, in each of its forms, called as
// a careless host calls it: with a null message and default values for the rest. It answers -1, false or
// nothing, and no facade emits, sends or stores anything, with one warning at most. A list of messages that
// holds a null one is taken, without the null: its answer is not checked, the rest is. A slot added later is
// walked as declared, and one that names a message in a form that the walk can't give fails it.
TEST_F(NullMessage, EverySlotThatTakesAMessageRefusesANullOne)
{
    const std::vector<std::pair<QObject *, const QMetaObject *>> facades{
        {engine, &ChatEngine::staticMetaObject},
        {inClass, &ChatInClassEngine::staticMetaObject},
        {worker, &ChatListDataWorker::staticMetaObject},
    };
    EverySignal emitted{engine, inClass, worker};
    const size_t requestsAtStart = sandbox.server().requestCount();
    const size_t webRequestsAtStart = sandbox.web().requests().size();
    for (const auto &[object, meta] : facades) {
        int walked = 0;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal)
                continue;
            NullCall call(method);
            if (!call.isWalked())
                continue;
            ++walked;
            SCOPED_TRACE((meta->className() + QByteArray("::") + method.methodSignature()).constData());
            ASSERT_TRUE(call.problem().isEmpty()) << call.problem().constData();

            const QStringList heldBefore = held();
            const size_t requestsBefore = sandbox.server().requestCount();
            const size_t webRequestsBefore = sandbox.web().requests().size();
            const LogCapture log;

            const QVariant result = call.invoke(object);
            settleAll();

            if (call.isRefused()) {
                EXPECT_EQ(result, call.refusal());
            }
            EXPECT_EQ(emitted.take(), QStringList());
            EXPECT_EQ(sandbox.server().requestCount(), requestsBefore);
            EXPECT_EQ(sandbox.web().requests().size(), webRequestsBefore);
            EXPECT_EQ(held(), heldBefore);
            EXPECT_LE(log.warningCount(), 1);
        }
        EXPECT_GT(walked, 0) << meta->className();
    }
    // A late request would have been counted against the next slot, or not at all after the last.
    settleAll();
    EXPECT_EQ(emitted.take(), QStringList());
    EXPECT_EQ(sandbox.server().requestCount(), requestsAtStart);
    EXPECT_EQ(sandbox.web().requests().size(), webRequestsAtStart);
}

} // namespace

#include "NullMessageTest.moc"
