// Reading the node data of branching and merged processes in the XML net
// format: the original node of a condition or event, the cut-off data of a
// branching-process event and the occurrence depth of a merged-process
// condition.
#pragma once

#include "petrinets/io/xml_net.h"

namespace PetriNets {

// The node of the original net that a condition (a place) or an event (a
// transition) stands for: the "ref" of the element's "originalNode" child.
// Instantiated for LLplace, transition, STGplace and STGtransition.
template <class Original>
bool from_xml(PolOriginalNode<Original>& node, XMLNode element, IdMap& ids);

// The cut-off data of a branching-process event: no "cut-off" child, not a
// cut-off; one without "correspondent", a cut-off whose correspondent is
// not given; otherwise the events named by the "ref" children of the
// correspondent, in document order. Instantiated for BPcond and STGBPcond.
template <class Cond> bool from_xml(PolCutOffEvent<Cond>& event, XMLNode element, IdMap& ids);

// The occurrence depth of a merged-process condition: the "text" of its
// "occurrence_depth" child, a decimal number of at least 1.
bool from_xml(OccurrenceDepth& depth, XMLNode element, IdMap& ids);

} // namespace PetriNets
