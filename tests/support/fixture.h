#pragma once
// A temporary program folder with a fresh store (made by the store maker),
// the default report template, scripted prompts and a recording shell; the
// settings object and the data module are created and connected.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

#include "support/scripted.h"

namespace tessaly::test {

// The password the store maker gives the built-in operator in tests.
inline const QString kTestPassword = QStringLiteral("1");

class ProgramFolderFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Path of a file in the program folder.
  QString PathOf(const QString& name) const { return dir_.filePath(name); }
  QString Folder() const { return dir_.path() + '/'; }

  // Runs a statement on the store; fails the test on an error.
  void Exec(const QString& sql, const QVariantList& params = {});
  // First column of the first row of a select (invalid when no row).
  QVariant Scalar(const QString& sql, const QVariantList& params = {});
  // Every row of a select, columns by name.
  QList<QVariantMap> Rows(const QString& sql, const QVariantList& params = {});

  // Creates the settings object and the data module; SetUp calls both.
  void CreateSettings();
  void CreateDataModule(bool connect = true);

  ScriptedPrompts prompts;
  RecordingShell shell;

 private:
  QTemporaryDir dir_;
};

// Makes a fresh store file at path (copy of one made once per test program).
void MakeStore(const QString& path);

}  // namespace tessaly::test
