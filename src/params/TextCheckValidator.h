// A text editor's validator for a parameter's check.
#pragma once

#include "params/ParamAcceptance.h"

#include <QValidator>

// The editor's side of a check: keys are refused as the pattern's partial match refuses them;
// with a pattern that does not compile, anything may be typed and nothing is acceptable.
class TextCheckValidator : public QValidator
{
public:
    TextCheckValidator(const TextCheck &check, QObject *parent) : QValidator(parent), m_check(check) {}
    State validate(QString &input, int &pos) const override;
    const TextCheck &check() const { return m_check; }

private:
    TextCheck m_check;
};
