#pragma once
// Finding a window's controls by their names, as an operator finds them by
// their captions: tests reach a box, a button or a grid of a window through
// the object name it carries, never through the window's generated form.
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

namespace tessaly::test {

// The one control of kind T named `name` inside `window`.  A name that
// matches no control of that kind, or more than one, ends the test with the
// reason (the test body's exception is reported as its failure).
template <class T = QObject>
T* Control(const QObject* window, const char* name) {
  if (!window) throw std::logic_error(std::string("no window to find \"") + name + "\" in");
  const auto found = window->findChildren<T*>(QString::fromLatin1(name));
  if (found.size() != 1)
    throw std::logic_error(std::string(found.isEmpty() ? "no" : "more than one") + " control \"" +
                           name + "\" of the asked kind in " + window->objectName().toStdString());
  return found.front();
}

// The same for a window a fixture owns.
template <class T = QObject, class W>
T* Control(const std::unique_ptr<W>& window, const char* name) {
  return Control<T>(window.get(), name);
}

}  // namespace tessaly::test
