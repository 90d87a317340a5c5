// The delivery logs shown page by page from the menu, a long line wrapped
// onto the rows below it.
#pragma once

#include <cstddef>
#include <string_view>

#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The notice for logs with nothing to show.
inline constexpr std::string_view kNoDeliveriesText =
    "DALWICK.LOG Holds No Deliveries Yet, Or Cannot Be Read!";

/// Rows on one page of the log, and the columns of a row.
inline constexpr int kLogPageLines = 20;
inline constexpr std::size_t kLogColumns = 78;

/// Shows DALWICK.LOG, the logs rotated from it first (oldest first), twenty
/// rows a page, until the sysop answers "Q" or the logs end; read as they
/// go, never whole. A line longer than a row goes on in the rows below.
void ShowDeliveryLog(ManagerParts& parts);

}  // namespace dalwick::manager
