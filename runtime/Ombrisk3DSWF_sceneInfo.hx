/**
 * The scene data of the movie: the compressed scene stream, bound to
 * character id 1 so that publishing can replace it.
 */
@:file("ombrisk3d-scene.dat")
class Ombrisk3DSWF_sceneInfo extends flash.utils.ByteArray {}
