// An insert dialog opened as the line editor opens it (with open()), and its answer waited for.
#pragma once

#include <QTest>

#include <optional>

// ask(answered) opens the dialog; what answered was given, or unanswered if it never was.
template <typename T, typename Ask> T answerOf(Ask ask, const T &unanswered)
{
    std::optional<T> answer;
    ask([&answer](const T &given) { answer = given; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 15000))
        return unanswered;
    return answer.value_or(unanswered);
}
