#pragma once

#include <QHash>
#include <QString>

#include <compare>

namespace IxoEngine {

enum class ClusterType : quint16 {
    Group = 0,
    /// A course's conversation is the group with the course's id.
    Course = Group,
    Single = 1,
    /// The conversation with the assistant robot.
    Assistant = 4,
    /// The questionnaire's row in the chat list.
    Questionnaire = 97,
    /// A user with whom no single chat exists yet; the id is that user's.
    SingleTarget = 98,
    /// The chat list's row for a course of one lesson.
    SingleLesson = 100,
};

/// The key of a conversation. The default one, with id 0, names none.
class ClusterID
{
public:
    constexpr ClusterID() = default;
    constexpr ClusterID(quint64 id, ClusterType type) : m_id(id), m_type(type) {}

    constexpr quint64 id() const { return m_id; }
    constexpr ClusterType type() const { return m_type; }

    /// True for a type that this version has no name for.
    constexpr bool isUnknowType() const
    {
        switch (m_type) {
        case ClusterType::Group:
        case ClusterType::Single:
        case ClusterType::Assistant:
        case ClusterType::Questionnaire:
        case ClusterType::SingleTarget:
        case ClusterType::SingleLesson:
            return false;
        }
        return true;
    }

    QString toString() const { return QString::number(m_id) + u'_' + QString::number(quint16(m_type)); }

    friend constexpr auto operator<=>(const ClusterID &, const ClusterID &) = default;

private:
    quint64 m_id = 0;
    ClusterType m_type = ClusterType::Group;
};

inline uint qHash(const ClusterID &id, uint seed = 0) noexcept
{
    return ::qHash(qMakePair(id.id(), quint16(id.type())), seed);
}

} // namespace IxoEngine

template <>
struct std::hash<IxoEngine::ClusterID>
{
    size_t operator()(const IxoEngine::ClusterID &id) const noexcept { return qHash(id); }
};
