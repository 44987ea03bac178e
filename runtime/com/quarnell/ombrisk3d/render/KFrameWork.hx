package com.quarnell.ombrisk3d.render;

/**
 * What one frame asked of the player: the draws, their triangles, the
 * vertices the player's vertex programs ran over, the constant uploads,
 * the changes of program, the buffers uploaded and the program it drew
 * with (KShaderLibrary.Name, "blank" for the blank triangle's). A scene
 * that stands still asks the same of every frame, and uploads no buffer
 * after its first.
 */
class KFrameWork {
	public var draws = 0;
	public var triangles = 0;
	public var vertices = 0;
	public var constants = 0;
	/** Changes of program, the first of the frame included unless it keeps the one the frame before ended with. */
	public var programs = 0;
	public var uploads = 0;
	public var program = "";

	public function new() {}

	public function Clear():Void {
		draws = triangles = vertices = constants = programs = uploads = 0;
	}

	/** "D draws, T triangles, V vertices, C constant uploads, P program changes, U buffer uploads, program N". */
	public function Summary():String {
		return '$draws draws, $triangles triangles, $vertices vertices, $constants constant uploads, $programs program changes, $uploads buffer uploads, program $program';
	}
}
