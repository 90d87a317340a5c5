// The delivery log DALWICK.LOG shown page by page from the menu.
#pragma once

#include <string_view>

#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The notice for a log with nothing to show.
inline constexpr std::string_view kNoDeliveriesText =
    "DALWICK.LOG Holds No Deliveries Yet, Or Cannot Be Read!";

/// Lines on one page of the log.
inline constexpr int kLogPageLines = 20;

/// Shows DALWICK.LOG from its first line, twenty lines a page, until the
/// sysop answers "Q" or the log ends; read as it goes, never whole.
void ShowDeliveryLog(ManagerParts& parts);

}  // namespace dalwick::manager
