// What the caller's bytes go through between the door and the line.
#include "platform/line/line_filter.h"

#include <algorithm>

namespace dalwick::platform {

// Index 0 is the line's end of the chain and the last index the door's; Send walks it backwards
// and Receive forwards, so both rely on this order.
void LineFilters::AddNextToLine(std::unique_ptr<LineFilter> filter) {
  filters_.insert(filters_.begin(), std::move(filter));
}

void LineFilters::AddNextToDoor(std::unique_ptr<LineFilter> filter) {
  filters_.push_back(std::move(filter));
}

// Matches by address and destroys the filter, so the pointer passed in dangles afterwards.
void LineFilters::Remove(const LineFilter* filter) {
  std::erase_if(filters_, [filter](const auto& f) { return f.get() == filter; });
}

std::string LineFilters::Send(std::string_view bytes) {
  std::string out(bytes);
  for (auto filter = filters_.rbegin(); filter != filters_.rend(); ++filter) {
    out = (*filter)->Send(out);
  }
  return out;
}

LineReceived LineFilters::Receive(std::string_view bytes, std::chrono::milliseconds now) {
  LineReceived out{.data = std::string(bytes), .replies = {}};
  for (std::size_t i = 0; i < filters_.size(); ++i) {
    // Runs even when an earlier filter left no data, so each filter still sees `now`.
    LineReceived step = filters_[i]->Receive(out.data, now);
    out.data = std::move(step.data);
    if (step.replies.empty()) continue;
    // On their way out the replies pass the filters nearer the line.
    std::string replies = std::move(step.replies);
    // Replies from filter 2 pass 1, then 0; those from filter 0 skip the loop. Testing before the
    // decrement keeps the unsigned index in range.
    for (std::size_t j = i; j-- > 0;) replies = filters_[j]->Send(replies);
    out.replies += replies;
  }
  return out;
}

void LineFilters::SetTransfer(bool on) {
  for (const auto& filter : filters_) filter->SetTransfer(on);
}

// An empty chain gives false.
bool LineFilters::ChangesTransfers() const {
  return std::ranges::any_of(filters_, [](const auto& f) { return f->ChangesTransfers(); });
}

}  // namespace dalwick::platform
