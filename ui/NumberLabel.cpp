/*
 * Keeps a number and its decimal text together: SetValue, which the constructor uses too, stores
 * the number and passes its text on to SetText.
 */
#include "ui/NumberLabel.h"

CNumberLabel::CNumberLabel(int value_, const RECT& rect, int depth_, bool visible_,
                           int letterSpacing_)
    : CLabel(CWideString(), rect, depth_, letterSpacing_, visible_), value(0)
{
    SetValue(value_);
}

CNumberLabel::~CNumberLabel() = default;

void CNumberLabel::SetTextByValue(CWideString newText) { SetText(newText); }

void CNumberLabel::SetValue(int newValue)
{
    value = newValue;
    SetTextByValue(CWideString::FromInt(newValue));
}
