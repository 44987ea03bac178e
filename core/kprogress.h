#pragma once

// The progress of long work in the model (reading a document, importing a
// model, publishing), told to whoever shows it. The user interface puts a
// sink in force for the current thread with a KProgress::Scope around the
// work; the work calls Step with the share it has done and stops, leaving
// everything as it was, once Step says the user cancelled, and calls Commit
// right before the step that makes its result final. Without a sink Step
// and Commit only say to go on.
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

  // The work's last chance to stop, its whole work done, right before what
  // nothing takes back (an import's step goes into the history, a document
  // read replaces the scene, files written replace the old ones). False
  // when the user cancelled up to this moment: the work then stops as on a
  // Step's false. True commits the work: from then on it ends whatever the
  // user does, the sink shows that its last step cannot be stopped, and
  // Step only says to go on.
  static bool Commit();

 protected:
  // The sink's side of Commit, asked once: whether the work may end, false
  // when the user cancelled by now.
  virtual bool Finish() { return true; }

 private:
  bool cancelled_ = false;
  bool committed_ = false;
  double last_ = -1;
};
