<?php
// The comparison peer of bench/fastcgi_bench.sh compare: the two reads that
// the benchmark calls, served by PHP's SoapServer over a persistent PDO
// connection to the same kind of database. Not part of the product.
class Dictionary {
  private static function db() {
    static $db = null;
    if ($db === null) {
      $db = new PDO('firebird:dbname=' . getenv('PEER_DATABASE') . ';charset=UTF8', 'SYSDBA', '',
                    [PDO::ATTR_PERSISTENT => true, PDO::ATTR_ERRMODE => PDO::ERRMODE_EXCEPTION]);
    }
    return $db;
  }
  public function getWordById($id, $lang) {
    $q = self::db()->prepare('select expression, gid from expressions where id = ? and lang = ?');
    $q->execute([$id, $lang]);
    $row = $q->fetch(PDO::FETCH_NUM);
    return ['id' => $id, 'gid' => $row ? (int)$row[1] : 0, 'lang' => $lang, 'value' => $row ? $row[0] : ''];
  }
  public function getGroups() {
    $rows = self::db()->query('select id, groupname from groups order by id')->fetchAll(PDO::FETCH_NUM);
    return array_map(fn($r) => ['id' => (int)$r[0], 'name' => $r[1]], $rows);
  }
}
$server = new SoapServer(null, ['uri' => 'urn:GlossixServiceIntf-IGlossixService']);
$server->setClass('Dictionary');
$server->handle();
