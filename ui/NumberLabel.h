// A label that shows a decimal number.
#pragma once

#include "ui/Label.h"

class CNumberLabel : public CLabel
{
  public:
    // Note the order of the last two arguments.
    CNumberLabel(int value, const RECT& rect, int depth, bool visible, int letterSpacing);
    ~CNumberLabel() override;

    // Added after the operations of CLabel.
    virtual void SetTextByValue(CWideString text);

    void SetValue(int value);
    int GetValue() const { return value; }

    int value;
};
