#pragma once

#include <QMetaType>
#include <QString>

#include <memory>

enum class ExamRole : qint32 {
    Teacher = 1,
    Student = 2,
};

/// The exam state of one course. The fields are named after the keys of the server's exam object.
struct ExamInfo
{
    virtual ~ExamInfo() = default;

    /// What the exam adds to its course's badge.
    int badgeCount() const
    {
        if (role == ExamRole::Student)
            return unreadTotal;
        return role == ExamRole::Teacher ? inProgress : 1;
    }

    ExamRole role{};
    quint64 courseId = 0;
    qint32 redTotal = 0;

    // The student's counts.
    qint32 unreadTotal = 0;
    qint32 unreadSubmit = 0;
    qint32 unreadReview = 0;

    // The teacher's counts.
    qint32 inProgress = 0;
    qint32 shouldStudent = 0;
    qint32 endStudent = 0;
    qint32 noReviewed = 0;

    quint64 examId = 0;
    quint64 activityId = 0;
    quint64 studentId = 0;
    quint64 teacherId = 0;
    QString paperName;
    qint64 endTime = 0;
    qint32 endDay = 0;
};

using ExamInfoPtr = std::shared_ptr<ExamInfo>;

Q_DECLARE_METATYPE(ExamInfoPtr)
