#pragma once

// A progress sink for tests: keeps every share reported and asks the work
// to stop once a share reaches stopAt; at the work's commit it asks
// `atCommit` when one is set (false cancels there) and counts the commit.

#include <functional>
#include <vector>

#include "core/kprogress.h"

class RecordingProgress : public KProgress {
 public:
  explicit RecordingProgress(double stopAt = 2.0) : stopAt_(stopAt) {}
  bool Report(double share) override {
    shares.push_back(share);
    return share < stopAt_;
  }
  // Whether the shares only grow.
  bool Rising() const {
    for (std::size_t i = 1; i < shares.size(); ++i)
      if (shares[i] <= shares[i - 1]) return false;
    return true;
  }
  std::vector<double> shares;
  std::function<bool()> atCommit;
  int commits = 0;

 protected:
  bool Finish() override {
    ++commits;
    return !atCommit || atCommit();
  }

 private:
  double stopAt_;
};
