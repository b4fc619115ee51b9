#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

enum class HomeworkRole : qint32 {
    Student = 0,
    Teacher = 1,
};

/// The base of the homework records.
struct HomeworkInfo
{
    enum Kind : qint32 {
        Entity = 0,
        Summary = 1,
    };

    virtual ~HomeworkInfo() = default;

    /// What the record adds to its course's badge.
    virtual int badgeCount() const = 0;

    quint64 courseId = 0;
    /// A Kind, set by whoever fills the record.
    qint32 kind = Entity;
    HomeworkRole role{};
};

/// The homework counters of one course, named after the server's keys.
struct HomeworkSummary : HomeworkInfo
{
    int badgeCount() const override
    {
        if (role == HomeworkRole::Teacher)
            return num;
        return role == HomeworkRole::Student ? hnum : 0;
    }

    qint32 num = 0;
    qint32 hnum = 0;
    qint32 cnum = 0;
    qint32 unrnum = 0;
};

/// One homework notice.
struct HomeworkEntity : HomeworkInfo
{
    int badgeCount() const override { return 1; }

    quint64 homeworkId = 0;
    quint64 activityId = 0;
    quint64 stuHomeworkId = 0;
    quint64 teacherUid = 0;
    QString homeworkTitle;
    qint32 status = 0;
    qint64 endTime = 0;
    qint64 addTime = 0;
    qint64 warn = 0;
    qint32 endDay = 0;
    qint32 num = 0;
    qint32 cnum = 0;
    qint32 unrnum = 0;
    qint32 stuStatus = 0;
    bool reform = false;
    bool readStatus = false;
};

using HomeworkEntityPtr = std::shared_ptr<HomeworkEntity>;

Q_DECLARE_METATYPE(HomeworkEntityPtr)
