#pragma once

#include "run/ClientVariant.h"

#include <QString>

/// The client id from the value of INISET 'RW_ClientId' and the reporter's registration number.
QString clientIdFor(const QString& value, const QString& mts);

/// What the client institution `clientId` changes in the report.
ClientVariant clientVariantFor(const QString& clientId);

/// The contract under which VERUVI's clients with status V or S still count.
constexpr qint32 kVeruviContract = 50838;

/// The VERUVI filter as a statement piece over the contract column of the table `alias`:
/// clients with status V or S count only under contract 50838; a client without a status counts.
QString veruviFilterPiece(const char* alias);
/// The same filter for one row read already: false for a client with status V or S under
/// another contract than 50838.
bool countsUnderVeruviFilter(const QString& status, qint32 contractId);
