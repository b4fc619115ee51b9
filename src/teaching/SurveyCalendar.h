#pragma once

#include <QDateTime>

// A month's questionnaire is due at 19:00 local time on the Thursday of its second week. Weeks begin on
// Monday.

namespace IxoChatEngine {

/// 1 for the week of the month's first day.
int weekOfMonth(const QDateTime &time);
int getSurveyDayOfMonth(const QDateTime &time);

/// The latest moment, up to \a now, at which a questionnaire fell due.
QDateTime latestSurveyMoment(const QDateTime &now);

/// Whether the questionnaire of \a now's month has fallen due, and \a lastPush lies in an earlier month.
bool isNewSurveyDue(const QDateTime &now, const QDateTime &lastPush);

} // namespace IxoChatEngine
