#pragma once

#include <QMetaType>

#include <compare>
#include <tuple>

namespace IxoEngine {

/// A live class, or one of its sub-groups. The default, all-zero id stands for all classes together.
class ContactsInClassID
{
public:
    constexpr ContactsInClassID() = default;
    constexpr explicit ContactsInClassID(quint64 classId, quint8 groupId = 0, quint64 schoolId = 0,
                                         quint64 courseId = 0)
        : m_id(classId),
          m_groupId(groupId),
          m_schoolId(schoolId),
          m_courseId(courseId)
    {
    }

    constexpr quint64 id() const { return m_id; }
    /// 0 for the whole class.
    constexpr quint8 groupId() const { return m_groupId; }
    constexpr quint64 schoolId() const { return m_schoolId; }
    constexpr quint64 courseId() const { return m_courseId; }

    /// School and course only describe the class: they take no part in comparisons.
    friend constexpr bool operator==(const ContactsInClassID &a, const ContactsInClassID &b)
    {
        return a.m_id == b.m_id && a.m_groupId == b.m_groupId;
    }
    friend constexpr std::strong_ordering operator<=>(const ContactsInClassID &a, const ContactsInClassID &b)
    {
        return std::tie(a.m_id, a.m_groupId) <=> std::tie(b.m_id, b.m_groupId);
    }

private:
    quint64 m_id = 0;
    quint8 m_groupId = 0;
    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
};

} // namespace IxoEngine

Q_DECLARE_METATYPE(IxoEngine::ContactsInClassID)
