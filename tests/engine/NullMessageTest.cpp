#include "IxoChatEngine/ChatInClassEngine.h"
#include "IxoChatEngine/ChatListDataWorker.h"
#include "harness/EngineTest.h"
#include "harness/LogCapture.h"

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
        : m_signature(QString::fromLatin1(signal.methodSignature())),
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

/// Records the signals that one object emits, on whatever thread.
class EverySignal
{
public:
    explicit EverySignal(QObject *sender)
    {
        const QMetaObject &meta = *sender->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                m_taps.push_back(std::make_unique<Tap>(sender, meta.method(i), m_heard));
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

bool isMessage(int type)
{
    return type == qMetaTypeId<ChatMsgPtr>() || type == qMetaTypeId<ChatInClassMessagePtr>();
}

template <typename List>
void addNull(void *list)
{
    static_cast<List *>(list)->push_back(nullptr);
}

/// Puts one null message into a list of the type \a type, if it is a list of messages.
bool addNullMessage(int type, void *list)
{
    static const std::map<int, void (*)(void *)> lists{
        {QMetaType::type("std::vector<ChatMsgPtr>"), &addNull<std::vector<ChatMsgPtr>>},
        {QMetaType::type("std::vector<ChatInClassMessagePtr>"), &addNull<std::vector<ChatInClassMessagePtr>>},
        {QMetaType::type("QList<ChatInClassMessagePtr>"), &addNull<QList<ChatInClassMessagePtr>>},
    };
    const auto found = lists.find(type);
    if (found == lists.end())
        return false;
    found->second(list);
    return true;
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
/// messages, one that holds a null one; a null pointer for a pointer; and a default value of any other type.
class NullCall
{
public:
    explicit NullCall(const QMetaMethod &method) : m_method(method)
    {
        m_arguments.reserve(method.parameterCount());
        for (QByteArray type : method.parameterTypes()) {
            Argument &argument = m_arguments.emplace_back(Argument{type});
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
        }
        if (method.returnType() == QMetaType::UnknownType && (m_takesMessage || m_takesList))
            m_problem = "no meta-type is registered as " + QByteArray(method.typeName());
    }

    Q_DISABLE_COPY_MOVE(NullCall)

    /// Takes a message, or a list of them.
    bool isWalked() const { return m_takesMessage || m_takesList; }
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

    /// What the engines hold: sessions, the group's messages and the in-class messages.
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
        QList<ChatInClassMessagePtr> inClassMsgs;
        inClass->resetSlaveClass({ContactsInClassID()}, inClassMsgs, -1, -1);
        lines << QStringLiteral("%1 in class").arg(inClassMsgs.size());
        return lines;
    }

    ChatInClassEngine *inClass = nullptr;
    ChatListDataWorker *worker = nullptr;
};

// Every public slot and invokable of the three facades that takes a message, in each of its forms, called as
// a careless host calls it: with a null message and default values for the rest. It answers -1, false or
// nothing, and emits, sends and stores nothing, with one warning at most. A list of messages that holds a
// null one is taken, without the null: its answer is not checked, the rest is. A slot added later is walked
// as declared.
TEST_F(NullMessage, EverySlotThatTakesAMessageRefusesANullOne)
{
    const std::vector<std::pair<QObject *, const QMetaObject *>> facades{
        {engine, &ChatEngine::staticMetaObject},
        {inClass, &ChatInClassEngine::staticMetaObject},
        {worker, &ChatListDataWorker::staticMetaObject},
    };
    for (const auto &[object, meta] : facades) {
        EverySignal emitted(object);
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
}

} // namespace

#include "NullMessageTest.moc"
