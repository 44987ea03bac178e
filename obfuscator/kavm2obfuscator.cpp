/*
 * Links the bytecode side to its movie and its owner.
 */
#include "obfuscator/kavm2obfuscator.h"

bool KAVM2Obfuscator::Init(KSWF* movie, KSWFObfuscator* owner) {
  if (movie == nullptr || owner == nullptr) {
    return false;
  }
  movie_ = movie;
  owner_ = owner;
  return true;
}
