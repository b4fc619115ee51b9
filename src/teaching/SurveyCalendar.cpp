/*
 * Works out from a date alone when the monthly questionnaire falls due, with the weekday of the
 * month's first day as the basis.
 */
#include "teaching/SurveyCalendar.h"

namespace IxoChatEngine {
namespace {

constexpr int daysPerWeek = 7;
constexpr int surveyHour = 19;

QDate firstOfMonth(const QDateTime &time)
{
    return {time.date().year(), time.date().month(), 1};
}

QDateTime surveyMomentOfMonth(const QDateTime &time)
{
    return {firstOfMonth(time).addDays(getSurveyDayOfMonth(time) - 1), QTime(surveyHour, 0)};
}

} // namespace

int weekOfMonth(const QDateTime &time)
{
    const int daysBeforeFirst = firstOfMonth(time).dayOfWeek() - Qt::Monday;
    // In a month that begins on a Wednesday, the 6th gives (2 + 5) / 7 + 1 = 2.
    return (daysBeforeFirst + time.date().day() - 1) / daysPerWeek + 1;
}

int getSurveyDayOfMonth(const QDateTime &time)
{
    // A first on Wednesday gives 1 + 7 + 4 - 3 = 9, on Sunday 5.
    return 1 + daysPerWeek + Qt::Thursday - firstOfMonth(time).dayOfWeek();
}

QDateTime latestSurveyMoment(const QDateTime &now)
{
    const QDateTime moment = surveyMomentOfMonth(now);
    return now >= moment ? moment : surveyMomentOfMonth(moment.addMonths(-1));
}

bool isNewSurveyDue(const QDateTime &now, const QDateTime &lastPush)
{
    return firstOfMonth(lastPush) < firstOfMonth(now) && now >= surveyMomentOfMonth(now);
}

} // namespace IxoChatEngine
