#pragma once

class QProcess;

namespace rendolia {

// Ends a question put to the converter without waiting for it: the process is
// killed and goes once it has ended (or failed to start). The caller's own
// connections to it must be cut first, so that nothing of it is taken after this.
void LetGoOfProcess(QProcess *Process);

} // namespace rendolia
