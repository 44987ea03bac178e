#pragma once

class KSWF;

// What prepares a loaded movie for publishing and then serves as the index
// of its code. A movie owns one and runs it from KSWF::Prepare; the movie
// model itself knows only this interface, so the code that implements it
// builds on the model and not the other way round.
class KSWFPreparation {
 public:
  KSWFPreparation() = default;
  virtual ~KSWFPreparation() = default;
  KSWFPreparation(const KSWFPreparation&) = delete;
  KSWFPreparation& operator=(const KSWFPreparation&) = delete;

  // Prepares the movie; false when a stage fails, after its message.
  virtual bool Obfuscate(KSWF* movie) = 0;
  // Forgets everything prepared. The movie calls it whenever its tags go,
  // since the prepared model points into them.
  virtual void Reset() = 0;
};
