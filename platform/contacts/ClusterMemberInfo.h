#pragma once

#include <QString>

#include <utility>

namespace IxoEngine {

enum class MemberIdentity : quint8 {
    Member = 0,
    Owner = 255,
};

/// A member's role in the cluster's lessons.
enum class LessonIdentity : quint8 {
    None = 0,
    Student = 1,
    Auditor = 2,
    Teacher = 3,
    Assistant = 4,
    GuestStudent = 129,
    GuestAuditor = 130,
    Principal = 193,
    Supervisor = 194,
    HeadTeacher = 255,
};

/// One member of a cluster. Never changes once it is made.
class ClusterMemberInfo
{
public:
    struct Fields
    {
        quint64 id = 0;
        QString nickname;
        LessonIdentity lessonIdentity = LessonIdentity::Student;
        MemberIdentity identity = MemberIdentity::Member;
        bool hasLeft = false;
    };

    /// The bit of a member's settings that mutes the member.
    static constexpr quint32 MuteSetting = 0x1;
    static constexpr bool isMute(quint32 memberSettings) { return memberSettings & MuteSetting; }

    explicit ClusterMemberInfo(Fields fields) : m_fields(std::move(fields)) {}

    quint64 id() const { return m_fields.id; }
    QString nickname() const { return m_fields.nickname; }
    LessonIdentity lessonIdentity() const { return m_fields.lessonIdentity; }
    MemberIdentity identity() const { return m_fields.identity; }
    bool invalid() const { return m_fields.hasLeft; }

private:
    Fields m_fields;
};

} // namespace IxoEngine
