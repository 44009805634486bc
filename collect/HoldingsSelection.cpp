/*
 * Builds the text of the statement that selects the run's positions. For each client, security and
 * contract, it sums the quantity held at :DAN30 and at :DANDO, and the traded amount and VP of
 * trades settled between those two days. It also adds the client's country, the issuer's country
 * and the country of the security's market. The caller binds DAN30 and DANDO. `sfdjvList` is
 * pasted verbatim in three places, so it must already be a valid SQL list of activity codes.
 */
#include "collect/HoldingsSelection.h"

#include "store/SqlPieces.h"

QString holdingsSelectionStatement(const QString& sfdjvList, bool euroPeriod) {
    SqlPieces s;
    s << "SELECT" << "A.SfOsb," << "A.SfSos," << "A.DSTRANKE," << "A.SEKTORIZACIJA," << "A.SFVP," << "A.IDPOG,"
      << "A.ZACETNO," << "A.KONCNO," << "A.PROMET," << "A.ZALOGA," << "A.DIZDAJATELJA," << "A.ISIN,"
      << "K.SfDrzTrg";
    // X folds the holding rows and the trade rows of one client, security and contract into a
    // single row. The holding half supplies ZACETNO and KONCNO, the trade half supplies PROMET and
    // ZALOGA, and each half gives zero for the other's columns.
    s << "FROM   (" << "SELECT X.SfOsb," << "X.SfSos," << "X.DSTRANKE," << "X.SEKTORIZACIJA," << "X.SFVP,"
      << "X.IDPOG," << "SUM(X.ZACETNO) AS ZACETNO," << "SUM(X.KONCNO) AS KONCNO," << "SUM(X.PROMET) AS PROMET,"
      << "SUM(X.ZALOGA) AS ZALOGA," << "X.DIZDAJATELJA," << "X.ISIN";
    s << "FROM" << "(";
    s << "SELECT  Z.SfOsb," << "Z.SfSos," << "Z.SFDRZ DSTRANKE," << "Z.SEKTORIZACIJA SEKTORIZACIJA,"
      << "Z.SFVP SFVP," << "Z.IDPOG IDPOG," << "Z.ZACETNO," << "Z.KONCNO," << "0 AS PROMET," << "0 AS ZALOGA,"
      << "OSBIZD.SFDRZ DIZDAJATELJA," << "S.ISIN ISIN";
    s << "FROM OSB OSBIZD,  SFVP S," << "(";
    s << "SELECT O.SfOsb," << "O.SfSos," << "O.SfDrz," << "O.SEKTORIZACIJA," << "W.SFVP," << "W.IDPOG,"
      << "SUM(W.ZACETNO) AS ZACETNO," << "SUM(W.KONCNO) AS KONCNO";
    s << "FROM" << "(";
    s << "SELECT VPSHST.IDPOG IDPOG," << "VPSHST.SFVP SFVP," << "VPSHST.LOT0 AS ZACETNO," << "0 AS KONCNO";
    s << "FROM VPSHST, POG  WHERE VPSHST.DAN = :DAN30 AND VPSHST.LOT0<>0" << "AND VPSHST.IDPOG=POG.IDPOG"
      << "AND VPSHST.SFDJV IN (" << sfdjvList << ")";
    // Both halves keep every holding row: with UNION, two rows of one contract and security under
    // two activity codes with equal quantities would collapse into one.
    s << "UNION ALL";
    s << "SELECT VPSHST.IDPOG IDPOG," << "VPSHST.SFVP SFVP," << "0 AS ZACETNO," << "VPSHST.LOT0 AS KONCNO";
    s << "FROM VPSHST, POG WHERE VPSHST.DAN = :DANDO  AND VPSHST.LOT0<>0" << "AND VPSHST.IDPOG=POG.IDPOG"
      << "AND VPSHST.SFDJV IN (" << sfdjvList << ")";
    // Contracts with porocanje_vrp = 'D' are dropped here and again in the trade half. Securities
    // whose SFFIN is 'E' or 'G' are dropped by both halves.
    s << ") W," << "POG P, OSB O" << "WHERE  W.IdPog = P.IdPog AND P.SfOsb = O.SfOsb"
      << "AND (P.porocanje_vrp is null or P.porocanje_vrp<>'D')"
      << "GROUP BY O.SfOsb, O.SfSos, O.SfDrz, O.SEKTORIZACIJA, W.SFVP, W.IDPOG";
    s << ") Z" << "WHERE  Z.SFVP=S.SFVP" << "AND S.SFOSBIZD=OSBIZD.SFOSB"
      << "AND (S.SFFIN IS NULL OR (S.SFFIN<>'E' AND S.SFFIN <>'G'))";
    s << "UNION";
    s << "SELECT Z.SfOsb," << "Z.SfSos," << "Z.SFDRZ DSTRANKE," << "Z.SEKTORIZACIJA SEKTORIZACIJA,"
      << "D.SFVP SFVP," << "D.IDPOG IDPOG," << "0 AS ZACETNO," << "0 AS KONCNO,";
    // A zero TCJVLT counts as 1, so the division never fails; for example Lot 10, GlvVlt 5, TcjVlt
    // 0 gives 50.
    if (euroPeriod)
        s << "SUM(D.Lot*D.GlvVlt/CASE WHEN D.TCJVLT=0 THEN 1 ELSE D.TCJVLT END) AS PROMET,";
    else
        s << "SUM(D.Lot*(D.GlvVlt)*D.TcjVlt) AS PROMET,";
    s << "SUM(D.VP) AS ZALOGA," << "OSBIZD.SFDRZ DIZDAJATELJA," << "S.ISIN ISIN";
    s << "FROM DOG D," << "POG P," << "OSB Z," << "OSB OSBIZD," << "SFVP S";
    s << "WHERE D.Zpd >= :DAN30 AND D.Zpd <=  :DANDO" << "AND D.IdPog = P.IdPog AND P.SfOsb = Z.SfOsb"
      << "AND D.SFVP=S.SFVP" << "AND D.SFDJV IN (" << sfdjvList << ")";
    s << "AND S.SFOSBIZD=OSBIZD.SFOSB" << "AND (S.SFFIN IS NULL OR (S.SFFIN<>'E' AND S.SFFIN <>'G'))"
      << "AND NOT (D.SFDJV='L' AND D.SFPDG ='V')" << "AND (P.porocanje_vrp is null or P.porocanje_vrp<>'D')";
    s << "GROUP BY Z.SfOsb, Z.SfSos, Z.SFDRZ, Z.SEKTORIZACIJA, D.SFVP, OSBIZD.SFDRZ, S.ISIN , D.IDPOG";
    s << ") X"
      << "GROUP BY X.SfOsb, X.SfSos, X.DSTRANKE, X.SEKTORIZACIJA,  X.SFVP, X.DIZDAJATELJA, X.ISIN, X.IDPOG"
      << ") A,";
    // K takes, per security, the highest market code among KTC rows that began by DANDO and had
    // not ended before DAN30. The inner join drops securities without such a row, and the IS NOT
    // NULL test drops markets without a country.
    s << "(" << "SELECT L.SFTRG," << "L.SFVP," << "T.SfDrzTrg" << "FROM TRG T," << "(" << "SELECT MAX(SFTRG) AS SFTRG,"
      << "SFVP FROM KTC" << "WHERE KTC.DAN <= :DANDO" << "AND (KTC.DANPRK IS NULL OR KTC.DANPRK>=:DAN30 )"
      << "GROUP BY KTC.SFVP" << ") L" << "WHERE  L.SfTrg = T.SfTrg" << ") K";
    s << "WHERE  A.SfVp = K.SfVp" << "AND K.SfDrzTrg IS NOT NULL";
    return s.text();
}
