-- Back-office tables of the demo back office on a PostgreSQL server (loaded from a demo
-- database file by tevra-demo --server). The same tables and columns as the embedded schema:
--   * dates and date-times are TIMESTAMP(0), as Oracle's DATE keeps the time of day;
--   * amounts, prices, quantities and rates are FLOAT (double precision), ids INTEGER, codes and
--     names VARCHAR(n); empty text is stored as NULL, as on Oracle.
-- The report's statements are the bank's Oracle texts; what they need of the server beyond its
-- own functions is defined here (the outer-join notation and NULL in "||" are rewritten by the
-- program's store layer).

-- Oracle rounds its FLOAT (a decimal number) to a number of places; the server has ROUND with
-- places for numeric only. The double is rounded as the decimal it prints as.
CREATE FUNCTION ROUND(double precision, integer) RETURNS double precision
    AS 'SELECT pg_catalog.round($1::numeric, $2)::double precision'
    LANGUAGE SQL IMMUTABLE STRICT PARALLEL SAFE;

-- Activity (custody business) codes.
CREATE TABLE DJV (
    SFDJV           VARCHAR(1)  NOT NULL PRIMARY KEY,
    NZV             VARCHAR(60)
);

-- Countries: key and three-letter abbreviation. 'S' is the home country.
CREATE TABLE DRZ (
    SFDRZ           VARCHAR(3)  NOT NULL PRIMARY KEY,
    KRT             VARCHAR(3),
    NZV             VARCHAR(60)
);

-- Persons: clients, issuers and the reporting institution itself (SFOSB = 2).
CREATE TABLE OSB (
    SFOSB           INTEGER      NOT NULL PRIMARY KEY,
    NZV             VARCHAR(90),
    IME             VARCHAR(60),
    MTS             VARCHAR(15),
    SFSOS           VARCHAR(1),
    SFDRZ           VARCHAR(3),
    SEKTORIZACIJA   VARCHAR(10)
);

-- Currency changeovers; OZNAKA 'ES' is the euro changeover, DANOD its first day.
CREATE TABLE EUROOBD (
    OZNAKA          VARCHAR(2)  NOT NULL,
    DANOD           TIMESTAMP(0)         NOT NULL,
    NZV             VARCHAR(60)
);

-- Currencies with their numeric code ST.
CREATE TABLE VLT (
    SFVLT           VARCHAR(3)  NOT NULL PRIMARY KEY,
    ST              VARCHAR(3),
    NZV             VARCHAR(40)
);

-- Exchange rates per rate list SFVLN ('0' is the middle rate list) and day.
CREATE TABLE VLN (
    SFVLN           VARCHAR(2)  NOT NULL,
    SFVLT           VARCHAR(3)  NOT NULL,
    DAN             TIMESTAMP(0)         NOT NULL,
    TCJ             FLOAT
);

-- Kinds of financial instrument; SFLST 'L' marks listed kinds.
CREATE TABLE FIN (
    SFFIN           VARCHAR(2)  NOT NULL PRIMARY KEY,
    NZV             VARCHAR(60),
    SFLST           VARCHAR(1)
);

-- Markets with their country; SFTRZ '1' is the primary (issue) market.
CREATE TABLE TRG (
    SFTRG           INTEGER      NOT NULL PRIMARY KEY,
    NZV             VARCHAR(60),
    SFDRZTRG        VARCHAR(3),
    SFTRZ           VARCHAR(1)
);

-- Security master.
CREATE TABLE SFVP (
    SFVP            INTEGER      NOT NULL PRIMARY KEY,
    KRT             VARCHAR(60),
    NZV             VARCHAR(90),
    ISIN            VARCHAR(12),
    CFI             VARCHAR(6),
    SFFIN           VARCHAR(2),
    SFOSBIZD        INTEGER,
    SFVLTNMN        VARCHAR(3),
    GLVNMN          FLOAT,
    LOTEMS          FLOAT,
    SFGLVENT        VARCHAR(1),
    ZPDVP           TIMESTAMP(0)
);

-- Listings of a security on a market, from DAN until DANPRK (NULL while listed).
CREATE TABLE KTC (
    SFKTC           INTEGER      NOT NULL PRIMARY KEY,
    SFVP            INTEGER      NOT NULL,
    SFTRG           INTEGER      NOT NULL,
    DAN             TIMESTAMP(0)         NOT NULL,
    DANPRK          TIMESTAMP(0)
);

-- Custody contracts of a client under one activity; POROCANJE_VRP 'D' keeps a contract out
-- of the report.
CREATE TABLE POG (
    IDPOG           INTEGER      NOT NULL PRIMARY KEY,
    SFOSB           INTEGER      NOT NULL,
    SFDJV           VARCHAR(1),
    ST              VARCHAR(20),
    DANOD           TIMESTAMP(0),
    POROCANJE_VRP   VARCHAR(1)
);

-- Accounting periods of the trades.
CREATE TABLE OBD (
    IDOBD           INTEGER      NOT NULL PRIMARY KEY,
    DANOD           TIMESTAMP(0),
    DANDO           TIMESTAMP(0),
    NZV             VARCHAR(40)
);

-- Orders; PTFVP 'N' keeps an order's trades out of purchases and sales.
CREATE TABLE PSL (
    IDPSL           INTEGER      NOT NULL PRIMARY KEY,
    IDPOG           INTEGER,
    DAN             TIMESTAMP(0),
    PTFVP           VARCHAR(1),
    PVZPRJDOD       FLOAT
);

-- Costs charged on an order.
CREATE TABLE STO (
    IDSTO           INTEGER      NOT NULL PRIMARY KEY,
    IDPSL           INTEGER      NOT NULL,
    VRD             FLOAT,
    TCJVLT          FLOAT
);

-- Trades and other security movements (income, redemptions, transfers).
-- LOT is the quantity, VP the signed change of the holding, GLVVLT the price in the trade's
-- currency, TCJVLT its rate at settlement and TCJTVL the conversion of an amount concluded
-- in the old currency.
CREATE TABLE DOG (
    IDDOG           INTEGER      NOT NULL PRIMARY KEY,
    IDPOG           INTEGER      NOT NULL,
    SFVP            INTEGER      NOT NULL,
    SFDJV           VARCHAR(1),
    SFPDG           VARCHAR(1),
    SFDOG           VARCHAR(4),
    SFFIS           VARCHAR(1),
    SFTRG           INTEGER,
    IDPSL           INTEGER,
    IDOBD           INTEGER,
    DAN             TIMESTAMP(0),
    ZPD             TIMESTAMP(0),
    LOT             FLOAT,
    VP              FLOAT,
    GLVVLT          FLOAT,
    TCJVLT          FLOAT,
    TCJTVL          FLOAT,
    PVZPLC          FLOAT,
    PVZPRJ          FLOAT,
    OBRVLT          FLOAT,
    GOT             FLOAT,
    SFGLVENT        VARCHAR(1)
);

-- Daily holdings per contract and security: quantity LOT0 (and LOT), price GLV and accrued
-- interest per unit OBR in the reporting currency, and the values GLVVRD, OBRVRD.
CREATE TABLE VPSHST (
    DAN             TIMESTAMP(0)         NOT NULL,
    IDPOG           INTEGER      NOT NULL,
    SFVP            INTEGER      NOT NULL,
    SFDJV           VARCHAR(1),
    SFSVP           VARCHAR(1),
    LOT0            FLOAT,
    LOT             FLOAT,
    GLV             FLOAT,
    OBR             FLOAT,
    GLVVRD          FLOAT,
    OBRVRD          FLOAT
);

-- Payment schedule per security: coupons and dividends (OBROBRBRT gross, STRTUJ foreign
-- tax, OBROBR net per unit) and principal repayments (GLVOBR per unit), from PRVDAN to the
-- payment day ZDNDAN.
CREATE TABLE KPN (
    SFVP            INTEGER      NOT NULL,
    PRVDAN          TIMESTAMP(0),
    ZDNDAN          TIMESTAMP(0)         NOT NULL,
    GLVOBR          FLOAT,
    OBROBRBRT       FLOAT,
    STRTUJ          FLOAT,
    OBROBR          FLOAT
);

-- Installation settings.
CREATE TABLE INISET (
    KLJUC           VARCHAR(40) NOT NULL,
    VREDNOST        VARCHAR(255)
);

-- ---------------------------------------------------------------------------------------
-- Demo indexes: the look-ups of the report's statements (the id columns above are primary
-- keys and need none, e.g. POG.IDPOG, PSL.IDPSL, OSB.SFOSB, SFVP.SFVP).
-- ---------------------------------------------------------------------------------------
CREATE INDEX VPSHST_DAN_SFVP_IDPOG ON VPSHST (DAN, SFVP, IDPOG);
CREATE INDEX DOG_SFVP_IDPOG_ZPD ON DOG (SFVP, IDPOG, ZPD);
CREATE INDEX DOG_ZPD ON DOG (ZPD);
CREATE INDEX KTC_SFVP_DAN ON KTC (SFVP, DAN);
CREATE INDEX VLN_SFVLT_SFVLN_DAN ON VLN (SFVLT, SFVLN, DAN);
CREATE INDEX KPN_SFVP_ZDNDAN ON KPN (SFVP, ZDNDAN);
CREATE INDEX POG_SFOSB ON POG (SFOSB);
CREATE INDEX STO_IDPSL ON STO (IDPSL);
CREATE INDEX INISET_KLJUC ON INISET (KLJUC);
