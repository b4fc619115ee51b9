#pragma once

#include <QString>

namespace IxoChatEngine {

/// Tags a translation that the in-class engine asked for, on whichever engine's road its reply comes back.
inline const QString InClassTranslationSource = QStringLiteral("class");

/// How a translation request ended, for either engine.
struct TranslationOutcome
{
    bool translated = false;
    /// The translation, or the error text to show in its place.
    QString text;
};

TranslationOutcome translationOutcome(const QString &dest, int networkError, int errorNo);

} // namespace IxoChatEngine
