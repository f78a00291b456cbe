#pragma once

#include "EndAction.h"

#include <QWidget>

class QComboBox;
class QLabel;

namespace rendolia {

// The list's choice of what the machine does when the list is done. Never
// kept: each start begins at doing nothing, so that nobody's machine powers
// off for a choice made some other night.
class TEndActionChoice final : public QWidget {
    Q_OBJECT
public:
    explicit TEndActionChoice(QWidget *Parent = nullptr);
    TEndAction Chosen() const;
    void SetTexts(const QString &Label, const QString &Nothing, const QString &Suspend, const QString &PowerOff,
                  const QString &Hint);

private:
    QLabel *FLabel = nullptr;
    QComboBox *FBox = nullptr;
};

} // namespace rendolia
