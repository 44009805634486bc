#pragma once

#include "run/ClientVariant.h"

#include <QList>
#include <QString>

/// The client id from the value of INISET 'RW_ClientId' and the reporter's registration number.
QString clientIdFor(const QString& value, const QString& mts);

/// The client variants the program knows: the standard report first (empty id), then every client
/// institution whose report differs, with what it changes. The one list of them; the tests read it too.
const QList<ClientVariant>& clientVariants();

/// A value of INISET 'RW_ClientId' that selects the variant `clientId` (clientIdFor gives it back):
/// what the demo back office and the tests set to run a variant.
QString clientSettingFor(const QString& clientId);

/// What the client institution `clientId` changes in the report (the standard report for an id
/// the list does not hold).
ClientVariant clientVariantFor(const QString& clientId);

/// The contract under which VERUVI's clients with status V or S still count.
constexpr qint32 kVeruviContract = 50838;

/// The VERUVI filter as a statement piece over the contract column of the table `alias`:
/// clients with status V or S count only under contract 50838; a client without a status counts.
QString veruviFilterPiece(const char* alias);
/// The same filter for one row read already: false for a client with status V or S under
/// another contract than 50838.
bool countsUnderVeruviFilter(const QString& status, qint32 contractId);
