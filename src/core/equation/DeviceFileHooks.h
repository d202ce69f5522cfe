#pragma once

struct CTransferRequest;

// Reports and equation sets travel as the controller's own files: a send compiles
// the document, a fetch turns the controller's file back into a document. Every
// program that builds a transfer request sets these hooks through here.
namespace DeviceFileHooks {
void install(CTransferRequest& request);
}
