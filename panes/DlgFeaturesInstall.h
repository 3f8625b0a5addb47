// Hands the extra-features chooser to the task-list import: with it
// installed the import offers the kinds an imported task list holds.
#pragma once

void DlgFeaturesInstall(bool bOn) noexcept;
