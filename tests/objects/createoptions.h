#pragma once

// Sets the option that decides the first keys of new objects for one test
// and puts the run's value back afterwards.

#include "core/koptions.h"

class CreateOptions {
 public:
  explicit CreateOptions(int value) : saved_(GetOptions().createObjectOptions) {
    GetOptions().createObjectOptions = value;
  }
  ~CreateOptions() { GetOptions().createObjectOptions = saved_; }
  CreateOptions(const CreateOptions&) = delete;
  CreateOptions& operator=(const CreateOptions&) = delete;

 private:
  int saved_;
};
