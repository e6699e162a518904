#pragma once
// A recording whose commit got no answer: it may or may not be written. A message
// holding this sentence is shown by the prompt shorthands as this sentence alone (the
// window's "not recorded" around it would be a guess), and the handler runs after it,
// so what is on screen can be read again.
#include <QString>
#include <functional>

namespace tav {

QString uncertainWriteText();
void setUncertainWriteHandler(std::function<void()> handler);

} // namespace tav
