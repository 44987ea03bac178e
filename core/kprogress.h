#pragma once

// The progress of long work in the model (reading a document, importing a
// model, publishing), told to whoever shows it. The user interface puts a
// sink in force for the current thread with a KProgress::Scope around the
// work; the work calls Step with the share it has done and stops, leaving
// everything as it was, once Step says the user cancelled. Without a sink
// Step only says to go on.
class KProgress {
 public:
  KProgress() = default;
  virtual ~KProgress() = default;
  KProgress(const KProgress&) = delete;
  KProgress& operator=(const KProgress&) = delete;

  // The share of the whole work done, 0 to 1; false asks the work to stop.
  // Called at most once for each thousandth of the work.
  virtual bool Report(double share) = 0;

  class Scope {
   public:
    explicit Scope(KProgress* sink);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    KProgress* previous_;
  };

  // A part of the work: the Steps while it lives go from `from` to `to` of
  // the part around it (of the whole at the outermost).
  class Part {
   public:
    Part(double from, double to);
    ~Part();
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;

   private:
    double base_;
    double span_;
  };

  // Tells the sink in force that the share of the current part is done;
  // false once the user cancelled (and from then on, in this scope).
  static bool Step(double share);
  static bool Cancelled();

 private:
  bool cancelled_ = false;
  double last_ = -1;
};
